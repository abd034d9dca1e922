# The update gate's build-time settings. The defaults point the gate at the local update
# service (tools/update_service) on the loopback address, so the program runs on a machine
# without internet; a release build passes the real https addresses.
set(QUENVARD_UPDATE_CHECK_URL "http://127.0.0.1:8765/api/check-update" CACHE STRING
    "Update service endpoint: scheme, host and the path /api/check-update")
set(QUENVARD_WEBSITE_URL "http://127.0.0.1:8765/" CACHE STRING
    "Product website root address: scheme, host and /")
set(QUENVARD_APP_ID "20511" CACHE STRING
    "Product identifier sent to the update service (five decimal digits)")

if(NOT QUENVARD_APP_ID MATCHES "^[0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "QUENVARD_APP_ID must be five decimal digits: '${QUENVARD_APP_ID}'")
endif()
if(NOT QUENVARD_UPDATE_CHECK_URL MATCHES "^https?://[^/?#]+/api/check-update$")
    message(FATAL_ERROR
        "QUENVARD_UPDATE_CHECK_URL must be http(s)://HOST/api/check-update: '${QUENVARD_UPDATE_CHECK_URL}'")
endif()
if(NOT QUENVARD_WEBSITE_URL MATCHES "^https?://[^/?#]+/$")
    message(FATAL_ERROR "QUENVARD_WEBSITE_URL must be http(s)://HOST/: '${QUENVARD_WEBSITE_URL}'")
endif()

# The local service listens where the default settings expect it.
if(QUENVARD_UPDATE_CHECK_URL MATCHES "^http://127\\.0\\.0\\.1:([0-9]+)/")
    set(QUENVARD_LOCAL_SERVICE_PORT ${CMAKE_MATCH_1})
else()
    set(QUENVARD_LOCAL_SERVICE_PORT 8765)
endif()
