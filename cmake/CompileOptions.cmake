# One interface target carries the language level and the warning set for every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(sendwell_options INTERFACE)
target_compile_options(sendwell_options INTERFACE -Wall -Wextra
  $<$<BOOL:${SENDWELL_WERROR}>:-Werror>)
# g++ 12 reports std::optional and Qt's shared strings as "maybe uninitialized" when it
# inlines at -O2; the sanitizer pass covers what the warning would.
target_compile_options(sendwell_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
target_compile_definitions(sendwell_options INTERFACE QT_NO_KEYWORDS)
if(SENDWELL_ASAN)
  target_compile_options(sendwell_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(sendwell_options INTERFACE -fsanitize=address,undefined)
endif()
if(SENDWELL_TSAN)
  target_compile_options(sendwell_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(sendwell_options INTERFACE -fsanitize=thread)
endif()

# Every include names its folder from the source root: "outside/platform/IniFile.h", "shell/...".
target_include_directories(sendwell_options INTERFACE ${CMAKE_SOURCE_DIR})
