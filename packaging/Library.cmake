# The service's client library for other programs, in the component `dev` (the Debian package
# smsdesk-dev): libsmsdesk-service.a, the headers of include/smsdesk/, the CMake package
# smsdesk (find_package(smsdesk) gives smsdesk::service) and the pkg-config module smsdesk.
include(CMakePackageConfigHelpers)

set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/smsdesk)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS smsdesk_service EXPORT smsdeskTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# A stripped install (the package's) keeps the archive's symbols and drops its debugging
# information, as Debian's static libraries do; CMake strips programs only.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:smsdesk_service>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/service/include/smsdesk
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT smsdeskTargets NAMESPACE smsdesk:: DESTINATION ${cmake_dir} COMPONENT dev)

configure_package_config_file(library/smsdeskConfig.cmake.in ${generated}/smsdeskConfig.cmake
                              INSTALL_DESTINATION ${cmake_dir})
# A 1.x program builds against any later 1.y.
write_basic_package_version_file(${generated}/smsdeskConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${generated}/smsdeskConfig.cmake ${generated}/smsdeskConfigVersion.cmake
        DESTINATION ${cmake_dir} COMPONENT dev)

# The module finds the prefix from where it lies, so an install under any --prefix works.
file(RELATIVE_PATH SMSDESK_PC_PREFIX_FROM_PCFILEDIR /prefix/${pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" SMSDESK_PC_PREFIX_FROM_PCFILEDIR "${SMSDESK_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(library/smsdesk.pc.in ${generated}/smsdesk.pc @ONLY)
install(FILES ${generated}/smsdesk.pc DESTINATION ${pkgconfig_dir} COMPONENT dev)

# The Debian package's own documents.
install(FILES copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/smsdesk-dev COMPONENT dev)
install(FILES ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/smsdesk-dev
        COMPONENT dev)
