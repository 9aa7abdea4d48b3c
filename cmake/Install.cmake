# What `cmake --install` puts under the prefix, and the package `find_package(zelto CONFIG)` finds there
# (docs/embedding.md):
#   bin/zelto                      the host program (finds libkovo0 and the module through its relative run path)
#   lib/libzelto_system.so         the loadable module                         zelto::module
#   lib/libzelto_runtime.a         the module's static copy, to link domains    zelto::runtime
#   lib/libkovo0.so                the core-library stand-in                   zelto::kovo0
#   lib/libzelto_engine_services.a the engine-service stand-ins                zelto::engine_services
#   include/zelto/                 the headers of all of them                   zelto::headers
#   lib/cmake/zelto/               the package files
#
# Rules to keep:
#  - the headers installed are the interfaces the module imports (public/), the stand-ins' headers, and of the
#    module the layers a domain compiles against (the runtime and all below it), whole: nothing of tests/, nothing above the runtime
#    but the test domains' host interfaces and instance maker and the module initialiser;
#  - every installed header compiles on its own against the package (scripts/check_install.sh checks it);
#  - the version is the project's (CMakeLists.txt), nowhere else.
include(CMakePackageConfigHelpers)

set(ZELTO_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/zelto)
set(ZELTO_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zelto)

# Run paths relative to the installed files, so the prefix can be moved.
set_target_properties(zelto PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set_target_properties(zelto_system PROPERTIES INSTALL_RPATH "$ORIGIN")

set_target_properties(zelto_system PROPERTIES EXPORT_NAME module)
set_target_properties(zelto_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(zelto_headers PROPERTIES EXPORT_NAME headers)
set_target_properties(zelto_engine_services PROPERTIES EXPORT_NAME engine_services)

install(TARGETS kovo0 zelto_system zelto_runtime zelto_headers zelto_engine_services EXPORT zeltoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zelto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Headers. The codec's own headers stay behind: its functions are the core library's (kovo0/ov3_file.h).
install(DIRECTORY public/kovo0 public/engine DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR} FILES_MATCHING PATTERN "*.h")
install(DIRECTORY foundation DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR} FILES_MATCHING PATTERN "*.h"
  PATTERN "ov3_text_*.h" EXCLUDE)
foreach(layer interfaces diagnostics handles values bindings graphdef resource runtime)
  install(DIRECTORY src/zelto_system/${layer} DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR}/zelto_system FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES src/zelto_system/test_domains/test_domain_interface.h src/zelto_system/test_domains/turtle_graphics_interface.h
  DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR}/zelto_system/test_domains)
# The maker of test-domain instances: a host restores a saved test-domain instance on a fresh one it makes.
install(FILES src/zelto_system/system/test_domain_services.h DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR}/zelto_system/system)
install(FILES src/zelto_system/module/module_init.h DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR}/zelto_system/module)
# The graph debugger is the host program's own, not a stand-in of an engine service.
install(DIRECTORY platform/engine DESTINATION ${ZELTO_INSTALL_INCLUDE_DIR} FILES_MATCHING PATTERN "*.h"
  PATTERN "graph_debugger.h" EXCLUDE)

install(EXPORT zeltoTargets NAMESPACE zelto:: DESTINATION ${ZELTO_INSTALL_CMAKE_DIR})
configure_package_config_file(cmake/zeltoConfig.cmake.in ${CMAKE_BINARY_DIR}/zeltoConfig.cmake
  INSTALL_DESTINATION ${ZELTO_INSTALL_CMAKE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zeltoConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zeltoConfig.cmake ${CMAKE_BINARY_DIR}/zeltoConfigVersion.cmake DESTINATION ${ZELTO_INSTALL_CMAKE_DIR})
