# Installs the header, the library, the programs, a CMake package
# (find_package(tabmodel) gives tabmodel::tabmodel) and tabmodel.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(tabmodel PROPERTIES PUBLIC_HEADER ${CMAKE_SOURCE_DIR}/lib/tabmodel.h)
install(TARGETS tabmodel EXPORT tabmodelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TABMODEL_PROGRAM_TARGETS)
  install(TARGETS ${TABMODEL_PROGRAM_TARGETS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT tabmodelTargets NAMESPACE tabmodel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tabmodel)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/tabmodelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/tabmodelConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tabmodel)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tabmodelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tabmodelConfig.cmake ${CMAKE_BINARY_DIR}/tabmodelConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tabmodel)

configure_file(${CMAKE_SOURCE_DIR}/cmake/tabmodel.pc.in ${CMAKE_BINARY_DIR}/tabmodel.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tabmodel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
