# Build-time settings of the product: the maker's web domain and the fixed web
# addresses live here, in one place, and reach the code as definitions.
set(OVRIN_WEB_DOMAIN "ovrin.example" CACHE STRING "The maker's web domain")
set(OVRIN_WEB_HOME "https://${OVRIN_WEB_DOMAIN}" CACHE STRING "Product home page")
set(OVRIN_API_URL "https://api.${OVRIN_WEB_DOMAIN}/v1/" CACHE STRING "Web API address")
set(OVRIN_WEB_SUPPORT "${OVRIN_WEB_HOME}/support" CACHE STRING "The brand's support page (also its forum)")
set(OVRIN_WEB_FAQ "${OVRIN_WEB_HOME}/faq/ovrin" CACHE STRING "The brand's FAQ page of this product")
# The two link actions of the main window; an empty address turns its action off.
# Only the identity source gets them, so a change recompiles that one file.
set(OVRIN_WEB_HELP_PAGE "${OVRIN_WEB_HOME}/help/ovrin" CACHE STRING "The product's help page (empty: none)")
set(OVRIN_WEB_VIDEO_CHANNEL "${OVRIN_WEB_HOME}/videos" CACHE STRING "The maker's video channel (empty: none)")

# The build date the program reports: the day the build was configured (UTC),
# or the day of SOURCE_DATE_EPOCH when it is set (string(TIMESTAMP) honours
# it), so a reproducible build gives the same program. Only the identity
# source gets it, so a new day recompiles that one file.
string(TIMESTAMP OVRIN_BUILD_DATE "%m/%d/%Y" UTC)

set(OVRIN_BUILD_DEFINITIONS
  OVRIN_VERSION="${PROJECT_VERSION}"
  OVRIN_WEB_DOMAIN="${OVRIN_WEB_DOMAIN}"
  OVRIN_WEB_HOME="${OVRIN_WEB_HOME}"
  OVRIN_API_URL="${OVRIN_API_URL}"
  OVRIN_WEB_SUPPORT="${OVRIN_WEB_SUPPORT}"
  OVRIN_WEB_FAQ="${OVRIN_WEB_FAQ}"
  OVRIN_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/Resources")
