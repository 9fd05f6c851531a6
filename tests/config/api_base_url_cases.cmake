# The build's check of the API base URL: each address below is configured through the check, which
# must take the allowed ones and stop on the others (the session token must never travel in clear).
#   cmake -DCHECK=<path of cmake/ApiBaseUrl.cmake> -P api_base_url_cases.cmake

set(allowed
  "http://127.0.0.1:8421" "http://localhost:8421" "http://[::1]:8421" "http://127.0.0.2"
  "https://api.pindumart.example" "https://api.example.com:8443" "https://api.example.com/v1")
set(refused
  "http://api.pindumart.example" "http://192.168.0.10:8421" "http://localhost.evil.example"
  "http://127.0.0.1.evil.example:80" "ftp://127.0.0.1" "https://" "api.example.com" "")

set(failures "")
foreach(url IN LISTS allowed)
  execute_process(COMMAND ${CMAKE_COMMAND} -DURL=${url} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    string(APPEND failures "refused, but allowed: '${url}'\n")
  endif()
endforeach()
foreach(url IN LISTS refused)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DURL=${url}" -P ${CHECK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0)
    string(APPEND failures "allowed, but must be refused: '${url}'\n")
  elseif(NOT err MATCHES "unencrypted")
    string(APPEND failures "refused without saying why: '${url}': ${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
