# The core library: every C++ type and every QML file of the application, as one QML module
# (URI Zelvano). The executable and the tests link it. Sources are collected by folder so that a
# new screen is one new file, not an edit of this list.
file(GLOB_RECURSE ZELVANO_CORE_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(REMOVE_ITEM ZELVANO_CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/main.cpp)
file(GLOB_RECURSE ZELVANO_QML_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/qml/*.qml)
list(SORT ZELVANO_QML_FILES)

foreach(qml_file IN LISTS ZELVANO_QML_FILES)
  file(STRINGS ${CMAKE_SOURCE_DIR}/${qml_file} singleton_pragma REGEX "^pragma Singleton" LIMIT_COUNT 1)
  if(singleton_pragma)
    set_source_files_properties(${qml_file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endif()
endforeach()

# The fuzz build runs no QML: its files are not compiled to C++ there.
if(ZELVANO_FUZZ)
  set_source_files_properties(${ZELVANO_QML_FILES} PROPERTIES QT_QML_SKIP_CACHEGEN TRUE)
endif()

qt_add_library(zelvano_core STATIC)
# Compiled QML that is the same byte for byte from one clone to the next (see the script).
get_target_property(ZELVANO_QMLCACHEGEN Qt6::qmlcachegen IMPORTED_LOCATION)
configure_file(${CMAKE_SOURCE_DIR}/cmake/qmlcachegen-cached.sh.in
               ${CMAKE_BINARY_DIR}/qmlcachegen-cached.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set_target_properties(zelvano_core PROPERTIES
                      QT_QMLCACHEGEN_EXECUTABLE ${CMAKE_BINARY_DIR}/qmlcachegen-cached.sh)
qt_add_qml_module(zelvano_core
  URI Zelvano
  VERSION 1.0
  QML_FILES ${ZELVANO_QML_FILES}
  SOURCES ${ZELVANO_CORE_SOURCES}
  RESOURCES assets/images/logo_zelvano.jpeg assets/icons/zelvano.png
)

# The generated type registrations include headers by their bare name.
set(ZELVANO_INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
foreach(source IN LISTS ZELVANO_CORE_SOURCES)
  get_filename_component(dir ${source} DIRECTORY)
  list(APPEND ZELVANO_INCLUDE_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES ZELVANO_INCLUDE_DIRS)
target_include_directories(zelvano_core PUBLIC ${ZELVANO_INCLUDE_DIRS})

# libmpv and Qt WebEngine are not linked: the player opens libmpv when it first plays
# (MpvLibrary) and the payment page's QML import loads the web engine, so that neither's hundreds
# of libraries are loaded and bound before the first frame. libmpv's headers only are used here.
# libmpv's compile flags alone, from pkg-config.
add_library(zelvano_mpv_headers INTERFACE)
target_include_directories(zelvano_mpv_headers SYSTEM INTERFACE ${MPV_INCLUDE_DIRS})
target_compile_options(zelvano_mpv_headers INTERFACE ${MPV_CFLAGS_OTHER})
target_link_libraries(zelvano_core PUBLIC
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Network Qt6::DBus Qt6::OpenGL
  QCoro6::Core QCoro6::Network QCoro6::Qml zelvano_mpv_headers PkgConfig::QRCODEGEN
  Qt6Keychain::Qt6Keychain Qt6::Concurrent)

qt_add_executable(zelvano src/main.cpp)
target_link_libraries(zelvano PRIVATE zelvano_core zelvano_coreplugin)
set_target_properties(zelvano PROPERTIES OUTPUT_NAME zelvano)

# A desktop application in its XDG places under the prefix: the program, its desktop entry, its
# icon at the sizes desktops ask for, and its AppStream description. The component "application"
# is what the Debian package zelvano holds (scripts/package.sh).
install(TARGETS zelvano RUNTIME DESTINATION bin COMPONENT application)
install(FILES assets/zelvano.desktop DESTINATION share/applications COMPONENT application)
install(FILES assets/icons/zelvano.png DESTINATION share/icons/hicolor/256x256/apps
        COMPONENT application)
foreach(size 16 24 32 48 64 128)
  install(FILES assets/icons/hicolor/${size}x${size}/apps/zelvano.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT application)
endforeach()
install(FILES assets/org.zelvano.Zelvano.metainfo.xml DESTINATION share/metainfo
        COMPONENT application)
