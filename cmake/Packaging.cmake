# Installing and the two Debian packages (scripts/package.sh runs cpack):
#   shopdesk-server  the server, its systemd unit, /etc/shopdesk/server.conf
#   shopdesk-client  the client, its desktop entry and icons, the help pages
include(GNUInstallDirs)
set(SHOPDESK_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
# Debian wants the change log compressed, without a time stamp of its own.
set(SHOPDESK_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9n -c ${SHOPDESK_PACKAGING}/changelog OUTPUT_FILE ${SHOPDESK_CHANGELOG})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SHOPDESK_PACKAGING}/changelog)

install(TARGETS shopdesk-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${SHOPDESK_PACKAGING}/server/shopdesk-server.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${SHOPDESK_PACKAGING}/server/server.conf DESTINATION /etc/shopdesk COMPONENT server)
install(FILES ${SHOPDESK_PACKAGING}/copyright ${SHOPDESK_CHANGELOG} ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/shopdesk-server COMPONENT server)

install(TARGETS shopdesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES ${SHOPDESK_PACKAGING}/client/shopdesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/src/client/icons/shopdesk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/src/client/icons/shopdesk-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME shopdesk.png COMPONENT client)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/client/help DESTINATION ${CMAKE_INSTALL_DATADIR}/shopdesk COMPONENT client)
install(FILES "$<TARGET_FILE_DIR:shopdesk>/数据导入模板.xlsx" DESTINATION ${CMAKE_INSTALL_DATADIR}/shopdesk COMPONENT client)
install(FILES ${SHOPDESK_PACKAGING}/copyright ${SHOPDESK_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/shopdesk-client COMPONENT client)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shopdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ShopDesk")
set(CPACK_PACKAGE_CONTACT "ShopDesk developers <developers@shopdesk.example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server client)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME shopdesk-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "ShopDesk application server
The server of the ShopDesk shop system: one database per account set
(SQLite files or PostgreSQL), signed-in access for the desktop clients,
scheduled backups and a health call for monitoring. Runs as the systemd
service shopdesk-server under its own user; settings in
/etc/shopdesk/server.conf, data in /var/lib/shopdesk.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${SHOPDESK_PACKAGING}/server/conffiles ${SHOPDESK_PACKAGING}/server/postinst
    ${SHOPDESK_PACKAGING}/server/prerm ${SHOPDESK_PACKAGING}/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME shopdesk-client)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
# Qt's own Chinese texts and the fonts are no libraries the
# program links, so they are named here.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "ShopDesk desktop client
The desktop client of the ShopDesk shop system (Chinese interface):
registers, purchase and stock bills, the till, reports and administration,
with help pages. Connects to a shopdesk-server on the shop's network.")

include(CPack)
