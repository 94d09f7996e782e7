# Build-time settings of the product: the maker's web domain and the fixed web
# addresses live here, in one place, and reach the code through
# BuildSettings (src/Platform/BuildSettings.h).
set(OVRIN_WEB_DOMAIN "ovrin.example" CACHE STRING "The maker's web domain")
set(OVRIN_WEB_HOME "https://${OVRIN_WEB_DOMAIN}" CACHE STRING "Product home page")
# The web API address (the animation catalogue); empty: the program asks no web service.
set(OVRIN_API_URL "" CACHE STRING "Web API address, empty for none")
set(OVRIN_WEB_SUPPORT "${OVRIN_WEB_HOME}/support" CACHE STRING "The brand's support page (also its forum)")
set(OVRIN_WEB_FAQ "${OVRIN_WEB_HOME}/faq/ovrin" CACHE STRING "The brand's FAQ page of this product")
# The two link actions of the main window; an empty address turns its action off.
set(OVRIN_WEB_HELP_PAGE "${OVRIN_WEB_HOME}/help/ovrin" CACHE STRING "The product's help page (empty: none)")
set(OVRIN_WEB_VIDEO_CHANNEL "${OVRIN_WEB_HOME}/videos" CACHE STRING "The maker's video channel (empty: none)")

# The build date the program reports: the day the build was configured (UTC),
# or the day of SOURCE_DATE_EPOCH when it is set (string(TIMESTAMP) honours
# it), so a reproducible build gives the same program.
string(TIMESTAMP OVRIN_BUILD_DATE "%m/%d/%Y" UTC)

# The values are compiled into one generated source, so no other file's
# compile command carries them (or a path of this machine), and changing one
# at configure time recompiles that source alone.
# The program finds its resources from its own place (ResourceFolder): the
# installed share/ovrin, or in this build folder the link below to the
# source's Resources, so no folder of this machine is compiled into it.
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/Resources ${CMAKE_BINARY_DIR}/ovrin-resources SYMBOLIC)
set(OVRIN_BUILD_SETTINGS_SOURCE ${CMAKE_BINARY_DIR}/generated/Platform/BuildSettings.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.cpp.in ${OVRIN_BUILD_SETTINGS_SOURCE} @ONLY)
