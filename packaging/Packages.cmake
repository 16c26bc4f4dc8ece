# Debian packages, one a program: `cpack -G DEB` in the build folder makes zandvoeter_*.deb and
# zandvoeter-server_*.deb from the install rules, with the libraries they need as dependencies.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandvoeter)
set(CPACK_PACKAGE_VENDOR "De Zandvoeter")
set(CPACK_PACKAGE_CONTACT "De Zandvoeter <redactie@dezandvoeter.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL)
if(TARGET zandvoeter)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()
if(TARGET zandvoeter-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://dezandvoeter.example/")

set(CPACK_DEBIAN_APP_PACKAGE_NAME zandvoeter)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION news)
# Found by no library: the typeface the artwork is drawn in.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_COMPONENT_APP_DESCRIPTION "phone app of the weekly De Zandvoeter, on the desktop\n\
The front page and the news by category, the weather and the rain radar, the paper's tweets, and\n\
a form to send the editors a tip with a photo.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zandvoeter-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION web)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "demo content server of De Zandvoeter\n\
Stands in for every outside service the app talks to; runs under systemd (one service, or several\n\
instances on one PostgreSQL database behind HAProxy) and shows its counts on /metrics.")

include(CPack)
