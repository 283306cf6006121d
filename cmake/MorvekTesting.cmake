# add_unit_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LAUNCHER plain|dbus|xvfb] [LABELS <labels...>])
#
# One Qt Test executable, registered with CTest. Every run gets a fresh HOME, documents folder,
# XDG_CONFIG_HOME and XDG_RUNTIME_DIR (made by tests/support/run-isolated.sh), the offscreen
# platform and a UTF-8 locale in English whatever the developer's language (LANGUAGE too, which
# the program's language follows first); LAUNCHER dbus runs it under its own session bus, xvfb
# under an X server.
function(add_unit_test)
    cmake_parse_arguments(ARG "" "NAME;LAUNCHER" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_LAUNCHER)
        set(ARG_LAUNCHER plain)
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE morvek_test_support Qt6::Test ${ARG_LIBS} morvek_compiler_options)
    add_test(NAME ${ARG_NAME}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-isolated.sh ${ARG_LAUNCHER} $<TARGET_FILE:${ARG_NAME}>)
    set(labels ${ARG_LABELS})
    if(NOT ARG_LAUNCHER STREQUAL "plain")
        list(APPEND labels ${ARG_LAUNCHER})
    endif()
    set_tests_properties(${ARG_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LANGUAGE=;LC_MESSAGES=C.UTF-8;MORVEK_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
        LABELS "${labels}"
        TIMEOUT 300)
    if(ARG_LAUNCHER STREQUAL "xvfb")
        set_tests_properties(${ARG_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
