# Where the client finds the web service, the two media stores, the payment page and the terms page.
# The defaults point at the local service (local_service/) on this machine.
set(ZELVANO_API_ORIGIN "http://127.0.0.1:8765" CACHE STRING "Origin of the service API (scheme and host, no trailing slash)")
set(ZELVANO_MEDIA_SOURCE_ORIGIN "http://127.0.0.1:8765" CACHE STRING "Origin of the source-media store")
set(ZELVANO_MEDIA_OUTPUT_ORIGIN "http://127.0.0.1:8765" CACHE STRING "Origin of the processed-media store")
set(ZELVANO_PAYMENT_ORIGIN "http://127.0.0.1:8765" CACHE STRING "Origin of the web payment page")
# The page the payment site shows once a payment went through (a path on ZELVANO_PAYMENT_ORIGIN):
# reaching it closes the payment page. Empty for a payment site that has none.
set(ZELVANO_PAYMENT_SUCCESS_PATH "/src/merci.php" CACHE STRING "Path of the payment site's success page, empty for none")
set(ZELVANO_TERMS_PAGE_URL "http://127.0.0.1:8765/cgu" CACHE STRING "Address of the terms-of-use page")

# Plain HTTP is only acceptable towards this machine: anything else must be HTTPS.
function(zelvano_check_origin name value)
  if(value MATCHES "/$")
    message(FATAL_ERROR "${name} must not end with a slash: '${value}'")
  endif()
  if(value MATCHES "^https://[^/]+")
    return()
  endif()
  if(value MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
    return()
  endif()
  message(FATAL_ERROR "${name} is '${value}': it must be an https:// address (plain http:// is only allowed on loopback)")
endfunction()

zelvano_check_origin(ZELVANO_API_ORIGIN "${ZELVANO_API_ORIGIN}")
zelvano_check_origin(ZELVANO_MEDIA_SOURCE_ORIGIN "${ZELVANO_MEDIA_SOURCE_ORIGIN}")
zelvano_check_origin(ZELVANO_MEDIA_OUTPUT_ORIGIN "${ZELVANO_MEDIA_OUTPUT_ORIGIN}")
zelvano_check_origin(ZELVANO_PAYMENT_ORIGIN "${ZELVANO_PAYMENT_ORIGIN}")
zelvano_check_origin(ZELVANO_TERMS_PAGE_URL "${ZELVANO_TERMS_PAGE_URL}")
if(NOT ZELVANO_PAYMENT_SUCCESS_PATH STREQUAL "" AND NOT ZELVANO_PAYMENT_SUCCESS_PATH MATCHES "^/[^?#]*$")
  message(FATAL_ERROR "ZELVANO_PAYMENT_SUCCESS_PATH is '${ZELVANO_PAYMENT_SUCCESS_PATH}': it must be empty or a path starting with / (no query)")
endif()

configure_file(${CMAKE_SOURCE_DIR}/src/core/constants/settings.h.in ${CMAKE_BINARY_DIR}/generated/settings.h @ONLY)
