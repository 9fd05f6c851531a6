# The API base URL carries the session token in every request: it must be HTTPS, or plain HTTP to a
# service on this machine (the demo service). Anything else is refused when the build is configured.
#
#   tolvane_check_api_base_url(<url>)   stops with a fatal error when <url> is not allowed
#
# Also runs as a script (`cmake -DURL=<url> -P ApiBaseUrl.cmake`), which the tests use.

function(tolvane_check_api_base_url url)
  set(loopback "(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])")
  if(url MATCHES "^https://[^/?#]+")
    return()
  endif()
  if(url MATCHES "^http://${loopback}(:[0-9]+)?(/.*)?$")
    return()
  endif()
  message(FATAL_ERROR
    "TOLVANE_API_BASE_URL is \"${url}\": the session token would travel unencrypted. Give the API's "
    "address over HTTPS (https://host[:port]); plain http:// is allowed only for a service on this "
    "machine (127.0.0.1, localhost or [::1]), such as the demo service.")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED URL)
  tolvane_check_api_base_url("${URL}")
endif()
