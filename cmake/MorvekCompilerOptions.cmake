# Warnings and sanitizers shared by every target of the project.
add_library(morvek_compiler_options INTERFACE)
target_compile_options(morvek_compiler_options INTERFACE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow)
if(MORVEK_WERROR)
    target_compile_options(morvek_compiler_options INTERFACE -Werror)
endif()
# Qt's string literals and byte arrays must never convert implicitly from char*:
# every byte string on the wire or on disk is converted on purpose.
target_compile_definitions(morvek_compiler_options INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)

set(sanitizers "")
if(MORVEK_ASAN)
    list(APPEND sanitizers address)
endif()
if(MORVEK_UBSAN)
    list(APPEND sanitizers undefined)
endif()
if(sanitizers)
    list(JOIN sanitizers "," sanitizer_list)
    target_compile_options(morvek_compiler_options INTERFACE
        -fsanitize=${sanitizer_list} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(morvek_compiler_options INTERFACE -fsanitize=${sanitizer_list})
endif()
if(MORVEK_FUZZ)
    # The libraries get coverage instrumentation; only the fuzz targets link the fuzzer's main.
    target_compile_options(morvek_compiler_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(morvek_compiler_options INTERFACE -fsanitize=address,undefined)
endif()
