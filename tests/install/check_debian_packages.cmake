# Builds the two Debian packages with scripts/package.sh into OUT_DIR, then checks, without
# installing them: where each file goes, that the programs are executable, the dependencies each
# package names (those dpkg-shlibdeps finds and those loaded at run time), and lintian's verdict.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${SOURCE_DIR}/scripts/package.sh" "${BUILD_DIR}" "${OUT_DIR}"
                RESULT_VARIABLE packaged OUTPUT_VARIABLE package_out ERROR_VARIABLE package_out)
if(NOT packaged EQUAL 0)
  message(FATAL_ERROR "scripts/package.sh failed (${packaged}):\n${package_out}")
endif()

# check_package(NAME FILES DEPENDS): FILES are every file the package holds, DEPENDS packages its
# Depends field must name.
function(check_package name files depends)
  file(GLOB debs "${OUT_DIR}/${name}_*_*.deb")
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${name}: expected one package in ${OUT_DIR}, found ${count}: ${debs}")
  endif()

  execute_process(COMMAND "${DPKG_DEB}" -c "${debs}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${name}: dpkg-deb -c failed")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(held)
  foreach(line IN LISTS lines)
    # "-rwxr-xr-x root/root 123 2026-12-17 00:00 ./usr/bin/zelvano"
    if(line MATCHES "^([-d])([rwx-]+) ([^ ]+) +[0-9]+ [0-9-]+ [0-9:]+ \\./(.*)$")
      set(kind "${CMAKE_MATCH_1}")
      set(mode "${CMAKE_MATCH_2}")
      set(owner "${CMAKE_MATCH_3}")
      set(path "${CMAKE_MATCH_4}")
      if(NOT owner STREQUAL "root/root")
        message(FATAL_ERROR "${name}: ${path} belongs to ${owner}")
      endif()
      if(NOT path STREQUAL "" AND NOT path MATCHES "^usr/")
        message(FATAL_ERROR "${name}: ${path} lies outside /usr")
      endif()
      if(kind STREQUAL "-")
        list(APPEND held "${path}")
        if(path MATCHES "^usr/bin/")
          set(expected_mode "rwxr-xr-x")
        else()
          set(expected_mode "rw-r--r--")
        endif()
        if(NOT mode STREQUAL expected_mode)
          message(FATAL_ERROR "${name}: ${path} has mode ${mode}, not ${expected_mode}")
        endif()
      endif()
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${name}: unexpected entry ${line}")
    endif()
  endforeach()
  list(APPEND files usr/share/doc/${name}/copyright usr/share/doc/${name}/changelog.gz)
  list(SORT held)
  list(SORT files)
  if(NOT held STREQUAL files)
    message(FATAL_ERROR "${name} holds:\n  ${held}\nexpected:\n  ${files}")
  endif()

  execute_process(COMMAND "${DPKG_DEB}" -f "${debs}" Depends OUTPUT_VARIABLE depends_field)
  # "libc6 (>= 2.34), libmpv2, ..." -> the package names.
  string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends_field}")
  string(REGEX REPLACE "[ \n]" "" names "${names}")
  string(REPLACE "," ";" names "${names}")
  foreach(dependency IN LISTS depends)
    if(NOT dependency IN_LIST names)
      message(FATAL_ERROR "${name} does not depend on ${dependency}: ${depends_field}")
    endif()
  endforeach()
endfunction()

set(app_files usr/bin/zelvano usr/share/applications/zelvano.desktop
              usr/share/metainfo/org.zelvano.Zelvano.metainfo.xml)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND app_files usr/share/icons/hicolor/${size}x${size}/apps/zelvano.png)
endforeach()
# From the program's links (dpkg-shlibdeps), then what it loads without linking.
check_package(zelvano "${app_files}"
              "libc6;libqt6core6;libqt6gui6;libqt6quick6;libqt6network6;libqt6dbus6;libqt6keychain1;libmpv2;qml6-module-qtwebengine;qml6-module-qtquick;qml6-module-qtquick-controls;qml6-module-qtquick-templates;qml6-module-qtquick-window;qml6-module-qtquick-layouts;qml6-module-qtquick-shapes;qml6-module-qtqml-workerscript;qml6-module-qtqml-models")
check_package(zelvano-local-service usr/bin/zelvano-local-service
              "libc6;libqt6core6;libqt6network6;libqt6httpserver6;libqt6sql6;libqt6sql6-sqlite;ffmpeg;fonts-dejavu-core")

# Lintian on both: an error fails the test; its warnings and notes are shown.
file(GLOB debs "${OUT_DIR}/*.deb")
execute_process(COMMAND "${LINTIAN}" --fail-on error
                        ${debs}
                RESULT_VARIABLE lintian OUTPUT_VARIABLE lintian_out ERROR_VARIABLE lintian_out)
message(STATUS "lintian:\n${lintian_out}")
if(NOT lintian EQUAL 0)
  message(FATAL_ERROR "lintian reports errors")
endif()
file(REMOVE_RECURSE "${OUT_DIR}")
