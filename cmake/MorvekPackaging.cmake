# What an installation holds besides the programs and the library: the desktop entry, icon and
# AppStream data, D-Bus activation and interfaces, systemd units and manual pages; and the CPack
# settings of the three Debian packages (packaging/make-deb.sh drives them):
#   morvek-tapi-monitor          the programs and everything of the desktop and the service
#   libmorvek-tapi-monitor1      the public shared library
#   libmorvek-tapi-monitor-dev   its headers and CMake package

set(MORVEK_SYSTEMD_SYSTEM_UNIT_DIR "" CACHE STRING
    "Where the system unit goes (empty: <prefix>/lib/systemd/system; Debian 12 wants /lib/systemd/system)")
option(MORVEK_DEBIAN_DOCS "Install each Debian package's copyright file and changelog" OFF)

install(FILES packaging/com.morvek.TapiMonitor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/com.morvek.TapiMonitor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/morvek-tapi-monitor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvek-tapi-monitor)
install(DIRECTORY src/automation/dbus/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces
    FILES_MATCHING PATTERN "*.xml")

# Files that name the program are written when installing, for the prefix installed to:
# `cmake --install build --prefix /opt/morvek` must not leave a file that names /usr/local.
# D-Bus activation: an application's first call starts the monitor for it. The units: the office
# server as a system service, and the monitor of a desktop session as a user service.
install(CODE "
    set(MORVEK_MONITOR_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/morvek-tapi-monitor\")
    set(system_units \"${MORVEK_SYSTEMD_SYSTEM_UNIT_DIR}\")
    if(NOT system_units)
        set(system_units \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
    endif()
    foreach(pair
            \"com.morvek.TapiMonitor.service.in|\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\"
            \"systemd/morvek-tapi-monitor-server.service.in|\${system_units}\"
            \"systemd/morvek-tapi-monitor.service.in|\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\")
        string(REPLACE \"|\" \";\" pair \"\${pair}\")
        list(GET pair 0 source)
        list(GET pair 1 destination)
        get_filename_component(name \"\${source}\" NAME_WLE)
        configure_file(\"${CMAKE_SOURCE_DIR}/packaging/\${source}\" \"${CMAKE_BINARY_DIR}/install-files/\${name}\" @ONLY)
        file(INSTALL \"${CMAKE_BINARY_DIR}/install-files/\${name}\" DESTINATION \"\${destination}\")
    endforeach()
")

# The manual pages, from their scdoc sources.
find_program(SCDOC_PROGRAM scdoc)
find_program(GZIP_PROGRAM gzip)
if(SCDOC_PROGRAM AND GZIP_PROGRAM)
    set(man_pages)
    foreach(page morvek-tapi-monitor.1 morvek-line.1)
        set(source ${CMAKE_SOURCE_DIR}/packaging/man/${page}.scd)
        set(page_file ${CMAKE_BINARY_DIR}/man/${page})
        add_custom_command(OUTPUT ${page_file} ${page_file}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${SCDOC_PROGRAM} < ${source} > ${page_file}
            COMMAND ${GZIP_PROGRAM} -9nc ${page_file} > ${page_file}.gz
            DEPENDS ${source}
            COMMENT "Writing the manual page ${page}"
            VERBATIM)
        list(APPEND man_pages ${page_file}.gz)
    endforeach()
    add_custom_target(man ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "scdoc or gzip not found: the manual pages are not made")
endif()

if(MORVEK_DEBIAN_DOCS)
    # Debian wants the changelog compressed, reproducibly (no name, no time in the header).
    set(changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
    add_custom_command(OUTPUT ${changelog}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
        COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
        VERBATIM)
    add_custom_target(debian_changelog ALL DEPENDS ${changelog})
    foreach(component_package program:morvek-tapi-monitor library:libmorvek-tapi-monitor1
            development:libmorvek-tapi-monitor-dev)
        string(REPLACE ":" ";" pair ${component_package})
        list(GET pair 0 component)
        list(GET pair 1 package)
        install(FILES packaging/debian/copyright ${changelog}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    endforeach()
endif()

set(CPACK_PACKAGE_NAME morvek-tapi-monitor)
set(CPACK_PACKAGE_VENDOR Morvek)
set(CPACK_PACKAGE_CONTACT "Morvek <support@morvek.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description begins with its own synopsis; CPack would put the project's before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Absolute destinations (the system unit's /lib/systemd/system) stay inside the package.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.morvek.com/)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME morvek-tapi-monitor)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION comm)
# The SIP lines run the softphone baresip with its private broker; SIP passwords go to the
# desktop's keyring (Secret Service or KWallet, as QtKeychain finds them).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "baresip-core, mosquitto, gnome-keyring | libkf5wallet-bin")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "telephone-call monitor for Linux workstations
The Morvek TAPI Monitor watches the telephone lines of a workstation (a SIP
account through the baresip softphone, or simulated lines), follows every
call through its states, names the numbers through a phone book, shows each
call as a row of a live call table, keeps a calls file and dials out.
.
One monitor serves the office over the LAN, as a system service without
windows if need be; other desktop programs attach to a monitor over D-Bus.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libmorvek-tapi-monitor${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "Morvek TAPI Monitor's call record and utility classes
The public library of the Morvek TAPI Monitor for Qt programs: the call
record (clsCallInfo), the grid export and the utility classes
clsStringConcat, clsGridHelper, clsSystray, clsMsgHook, clsKeyboard and
clsCommonDialog.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libmorvek-tapi-monitor-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Morvek TAPI Monitor's library: headers and CMake package
The headers of the Morvek TAPI Monitor's public library and its CMake
package: find_package(MorvekTapiMonitor) and link
MorvekTapiMonitor::MorvekTapiMonitor.")

include(CPack)
