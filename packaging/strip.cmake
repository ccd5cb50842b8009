# Run by CPack on the staged files before they are packed. Strips the way Debian's own tools
# do: the .comment and .note sections that a plain strip keeps carry nothing a user needs.
file(GLOB_RECURSE staged_programs LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS staged_programs)
  execute_process(
    COMMAND "${CPACK_TOADSTOOL_STRIP}" --strip-unneeded --remove-section=.comment
            --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
