-- Each connection waits 50 ms before every request: 200 clients then poll about 3,800 times a second
-- in all, a steady load instead of wrk's flat-out closed loop.
function delay()
  return 50
end
