# The Windows program as a native installer (NSIS) and a portable ZIP: the
# program, the Qt and MinGW runtime DLLs it needs, the platform and style
# plugins and Qt's German translations, beside it in one folder.

set(zk3_windows_dir ${CMAKE_CURRENT_LIST_DIR})

# The icon, made from the SVG with Debian's rsvg-convert and icotool.
find_program(ZK3_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ZK3_ICOTOOL icotool REQUIRED)
set(ZK3_ICO ${CMAKE_CURRENT_BINARY_DIR}/zk3konfig.ico)
set(zk3_svg ${PROJECT_SOURCE_DIR}/packaging/zk3konfig.svg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zk3_svg})
if(NOT EXISTS ${ZK3_ICO} OR ${zk3_svg} IS_NEWER_THAN ${ZK3_ICO})
  set(zk3_pngs)
  foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
    execute_process(COMMAND ${ZK3_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${zk3_svg}
                    COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND zk3_pngs ${png})
  endforeach()
  # The largest stays PNG inside the icon, as Windows allows, to keep it small.
  list(POP_BACK zk3_pngs zk3_png_256)
  execute_process(COMMAND ${ZK3_ICOTOOL} -c -o ${ZK3_ICO} ${zk3_pngs} --raw=${zk3_png_256}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

# The version resource takes four numbers; its texts are the build's version from git,
# what --version prints.
set(zk3_rc_numbers)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" MATCHES "^[0-9]+$")
    list(APPEND zk3_rc_numbers ${PROJECT_VERSION_${part}})
  else()
    list(APPEND zk3_rc_numbers 0)
  endif()
endforeach()
string(REPLACE ";" "," ZK3_RC_VERSION "${zk3_rc_numbers}")
configure_file(${zk3_windows_dir}/zk3konfig.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zk3konfig.rc @ONLY)
target_sources(zk3konfig PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zk3konfig.rc)
# Seen from the target's folder, where the resource is compiled.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zk3konfig.rc TARGET_DIRECTORY zk3konfig
                            PROPERTIES OBJECT_DEPENDS "${ZK3_ICO};${ZK3_VERSION_DIR}/zk3_version.h")
target_link_libraries(zk3konfig PRIVATE zk3_version)
# A window program: no console window opens beside it.
set_target_properties(zk3konfig PROPERTIES WIN32_EXECUTABLE ON)

# zk3ctl beside it, for test benches: a console program.
install(TARGETS zk3konfig zk3ctl RUNTIME DESTINATION .)
install(FILES ${zk3_windows_dir}/qt.conf DESTINATION .)

# Qt: the modules the program links and what they link in turn (Charts draws
# through OpenGLWidgets), then the plugins.
foreach(module Core Gui Widgets SerialPort Network Charts OpenGL OpenGLWidgets)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The MinGW runtime, where the compiler finds it.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE zk3_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${zk3_dll}" OR NOT EXISTS "${zk3_dll}")
    find_file(zk3_dll_${dll} ${dll} PATHS /usr/x86_64-w64-mingw32/lib NO_CMAKE_FIND_ROOT_PATH
              NO_DEFAULT_PATH REQUIRED)
    set(zk3_dll ${zk3_dll_${dll}})
  endif()
  # Debian's copies carry their symbols; the package takes them stripped.
  execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${CMAKE_CURRENT_BINARY_DIR}/${dll}
                          ${zk3_dll} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${dll} DESTINATION .)
endforeach()

# Qt's own texts in German; the .qm files are the same on every system.
set(ZK3_QT_TRANSLATIONS /usr/share/qt6/translations
    CACHE PATH "Folder of Qt's .qm files (Debian's qt6-translations-l10n)")
foreach(qm qt_de.qm qtbase_de.qm qtserialport_de.qm)
  install(FILES ${ZK3_QT_TRANSLATIONS}/${qm} DESTINATION translations)
endforeach()

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME zk3konfig)
set(CPACK_PACKAGE_VENDOR ZK3)
# The build's version and the file names from it are set at packing time.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_ZK3_FILE_SUFFIX -win64)
set(ZK3_VERSION_FILE ${ZK3_VERSION_DIR}/version.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_project_config.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_project_config.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tool for the ZK3 sun-shade controller")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "ZK3 Konfig")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "ZK3 Konfig")
# The Start menu entry "ZK3 Konfig", with the program's icon.
set(CPACK_PACKAGE_EXECUTABLES zk3konfig "ZK3 Konfig")
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_PACKAGE_NAME "ZK3 Konfig")
set(CPACK_NSIS_DISPLAY_NAME "ZK3 Konfig")
# A 64-bit installer for a 64-bit program: Program Files and the registry's 64-bit view.
set(CPACK_NSIS_EXECUTABLE ${zk3_windows_dir}/makensis-amd64)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${ZK3_ICO})
set(CPACK_NSIS_MUI_UNIICON ${ZK3_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME zk3konfig.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN zk3konfig.exe)
include(CPack)
