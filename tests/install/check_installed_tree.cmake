# Installs the build into PREFIX and checks that every file is where desktops look for it, and
# that the desktop entry and the AppStream description pass their validators.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()

set(expected
    bin/zelvano
    bin/zelvano-local-service
    share/applications/zelvano.desktop
    share/metainfo/org.zelvano.Zelvano.metainfo.xml)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/zelvano.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
foreach(program bin/zelvano bin/zelvano-local-service)
  if(IS_DIRECTORY "${PREFIX}/${program}")
    message(FATAL_ERROR "not a program: ${program}")
  endif()
endforeach()

execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/zelvano.desktop"
                RESULT_VARIABLE desktop OUTPUT_VARIABLE desktop_out ERROR_VARIABLE desktop_out)
if(NOT desktop EQUAL 0 OR NOT desktop_out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${desktop_out}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net
                        "${PREFIX}/share/metainfo/org.zelvano.Zelvano.metainfo.xml"
                RESULT_VARIABLE metainfo OUTPUT_VARIABLE metainfo_out ERROR_VARIABLE metainfo_out)
if(NOT metainfo EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${metainfo_out}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
