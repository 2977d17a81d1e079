# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the package's files are staged: strips every program as
# dh_strip does, debugging symbols and the .comment and .note sections too,
# which lintian reports otherwise.
if(NOT CPACK_TASTIELLA_STRIP)
  message(FATAL_ERROR "no strip program: cannot strip the packaged programs")
endif()
foreach(cartella IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(GLOB_RECURSE file_pacchetto LIST_DIRECTORIES false "${cartella}/*")
  foreach(f IN LISTS file_pacchetto)
    if(IS_SYMLINK "${f}")
      continue()
    endif()
    file(READ "${f}" inizio LIMIT 4 HEX)
    if(inizio STREQUAL "7f454c46") # ELF
      execute_process(
        COMMAND "${CPACK_TASTIELLA_STRIP}" --remove-section=.comment --remove-section=.note "${f}"
        RESULT_VARIABLE esito)
      if(NOT esito EQUAL 0)
        message(FATAL_ERROR "strip failed on ${f}")
      endif()
    endif()
  endforeach()
endforeach()
