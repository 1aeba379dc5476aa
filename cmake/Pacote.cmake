# The Debian package of the terminal (CPack, DEB generator):
#   cmake --build build --target package     ->  build/zorbal-pdv_<version>_<arch>.deb
#
#   /usr/bin/                 zorbal-pdv and the installer's tools (escpos-view, scale-read, pdv-venda)
#   /usr/lib/zorbal-pdv/      the transfer program TavTrfPDV (linked into <root>/bin by the
#                             terminal), the kiosk session, the voices script and its word lister, the SAT
#                             emulator (sat/) and the stand-ins of the demo (not on the PATH)
#   /usr/share/zorbal-pdv/    the default config.ini, the NF-e schemas, the pictures (the .rcc
#                             bundles of resources/, installed by resources/CMakeLists.txt)
#   /usr/share/applications/  the desktop entry;  /usr/share/xsessions/: the kiosk session
# The installation root of each user stays TAVRI_PDV_ROOT, else ~/tavri/pdv: the program
# makes it on its first start, as when built from the sources.
include(GNUInstallDirs)

set(ZORBAL_PACOTE_LIB "lib/zorbal-pdv")
set(ZORBAL_PACOTE_SHARE "share/zorbal-pdv")

foreach(_t zorbal-pdv escpos-view scale-read pdv-venda)
  if(TARGET ${_t})
    install(TARGETS ${_t} RUNTIME DESTINATION bin)
  endif()
endforeach()
# The transfer program: the terminal links it into each installation's bin/ on its start.
foreach(_t fala-palavras scale-emulator TavTrfPDV)
  if(TARGET ${_t})
    install(TARGETS ${_t} RUNTIME DESTINATION ${ZORBAL_PACOTE_LIB})
  endif()
endforeach()
if(TARGET sat_emulador)
  install(TARGETS sat_emulador LIBRARY DESTINATION ${ZORBAL_PACOTE_LIB}/sat)
  set(_sat ${CMAKE_BINARY_DIR}/tools/sat-emulator)
  install(FILES ${_sat}/lib/emulador.key ${_sat}/lib/emulador.crt ${_sat}/pack/PZRBSAT.pack
          DESTINATION ${ZORBAL_PACOTE_LIB}/sat)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/sat-emulator/README.md DESTINATION ${ZORBAL_PACOTE_LIB}/sat)
endif()

install(PROGRAMS ${CMAKE_SOURCE_DIR}/cmake/pacote/sessao-quiosque ${CMAKE_SOURCE_DIR}/scripts/gera-vozes.sh
        DESTINATION ${ZORBAL_PACOTE_LIB})
# The stand-ins of the demo (Debian's python3): back office, SEFAZ, payment manager, FTP.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/tools/backoffice-server ${CMAKE_SOURCE_DIR}/tools/sefaz-server
                  ${CMAKE_SOURCE_DIR}/tools/tef-simulator ${CMAKE_SOURCE_DIR}/tools/ftp-server
        DESTINATION ${ZORBAL_PACOTE_LIB}
        USE_SOURCE_PERMISSIONS
        PATTERN "__pycache__" EXCLUDE)

# The default config.ini: the one a new installation gets, taken from the program's source.
file(READ ${CMAKE_SOURCE_DIR}/store/uConfigPadrao.cpp _cfg)
string(FIND "${_cfg}" "R\"INI(" _ini)
string(FIND "${_cfg}" ")INI\"" _fim)
if(_ini LESS 0 OR _fim LESS _ini)
  message(FATAL_ERROR "store/uConfigPadrao.cpp: the default config.ini (R\"INI(...)INI\") was not found")
endif()
math(EXPR _ini "${_ini} + 6")
math(EXPR _tam "${_fim} - ${_ini}")
string(SUBSTRING "${_cfg}" ${_ini} ${_tam} _cfg)
file(WRITE ${CMAKE_BINARY_DIR}/pacote/config.ini "${_cfg}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/store/uConfigPadrao.cpp)
install(FILES ${CMAKE_BINARY_DIR}/pacote/config.ini DESTINATION ${ZORBAL_PACOTE_SHARE})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform/nfe/schemas/ DESTINATION ${ZORBAL_PACOTE_SHARE}/schemas)
install(FILES ${CMAKE_SOURCE_DIR}/resources/svg/ZORBLG01.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME zorbal-pdv.svg)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/pacote/zorbal-pdv.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/pacote/zorbal-pdv-quiosque.desktop DESTINATION share/xsessions)
install(FILES ${CMAKE_SOURCE_DIR}/docs/instalacao.md ${CMAKE_SOURCE_DIR}/docs/configuracao.md
        DESTINATION share/doc/zorbal-pdv)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zorbal-pdv")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "ZORBAL")
set(CPACK_PACKAGE_CONTACT "ZORBAL PDV <suporte@zorbal.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZORBAL PDV - checkout terminal (ponto de venda)")
set(CPACK_PACKAGE_DESCRIPTION "The checkout terminal of a Brazilian shop: sales by keyboard and scanner, \
serial scale, payments, SAT CF-e, NFC-e or fiscal-printer coupons, ESC/POS receipts, cash sessions \
and the back-office link. Includes a kiosk X session for the till.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Search the package's own libraries too (the SAT emulator is dlopened, never linked).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/tools/sat-emulator/lib")
# What dpkg-shlibdeps cannot see: Qt's platform plugins (loaded at run time) and the font
# the screens are drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "espeak-ng, python3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xserver-xorg, xinit, lightdm, unclutter, cups")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.zorbal.com.br")
include(CPack)
