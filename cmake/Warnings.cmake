# Project-wide compile settings: warnings, sanitizers, debug assertions.
add_library(zelto_options INTERFACE)
target_compile_options(zelto_options INTERFACE -Wall -Wextra -Wvla -Wno-unused-parameter)
# GCC 12's string library trips -Wrestrict on every `"text" + std::string(...)` once the optimiser inlines it
# (the copy it warns of cannot overlap); later compilers no longer do.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zelto_options INTERFACE -Wno-restrict)
endif()
# Float results are IEEE results of the operations as written (the interpreter's typed codes promise them bit for
# bit): no fused multiply-add contraction, whatever the target, and never fast-math.
target_compile_options(zelto_options INTERFACE -ffp-contract=off -fno-fast-math)
if(ZELTO_WERROR)
  target_compile_options(zelto_options INTERFACE -Werror)
endif()
# Index and invariant assertions stay on outside release builds.
target_compile_definitions(zelto_options INTERFACE $<$<NOT:$<CONFIG:Release>>:ZELTO_DEBUG_ASSERTS=1>)

if(ZELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
endif()
if(ZELTO_TSAN)
  if(ZELTO_SANITIZE)
    message(FATAL_ERROR "ZELTO_TSAN and ZELTO_SANITIZE do not go together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The module and the core library export only what they mark.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
