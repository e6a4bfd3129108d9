# Version data shared by tavrino4 and update: company, internal and product names, file version.
set(TAVRINO_COMPANY_NAME "Tervalis Sistemas")
set(TAVRINO_INTERNAL_NAME "Horvane4")
set(TAVRINO_PRODUCT_NAME "Horvane")
set(TAVRINO_FILE_VERSION "${PROJECT_VERSION}.0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionInfo.h.in ${CMAKE_BINARY_DIR}/generated/VersionInfo.h @ONLY)
