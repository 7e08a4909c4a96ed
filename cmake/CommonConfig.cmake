# One interface target carries the language level, warnings and Qt strictness for every target.
add_library(ksbcc_config INTERFACE)
target_compile_features(ksbcc_config INTERFACE cxx_std_20)
target_compile_options(ksbcc_config INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
target_compile_definitions(ksbcc_config INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH
    KSBCC_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KSBCC_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KSBCC_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(KSBCC_WERROR)
    target_compile_options(ksbcc_config INTERFACE -Werror)
endif()
if(KSBCC_SANITIZE)
    target_compile_options(ksbcc_config INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(ksbcc_config INTERFACE -fsanitize=address,undefined)
endif()
if(KSBCC_FUZZ)
    target_compile_options(ksbcc_config INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(ksbcc_config INTERFACE -fsanitize=address,undefined)
endif()
