# cmake -DBUILD_DIR=... -DFOLDER=... -P InstallFolder.cmake
# Installs into a fresh program folder, uses it as an office would, installs again, and checks that the second
# install replaced the executables and the help, added missing shipped files but kept every file of the office's.
function(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endfunction()

function(install_program)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${FOLDER}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  check("cmake --install failed: ${rc}" rc EQUAL 0)
endfunction()

file(REMOVE_RECURSE "${FOLDER}")
install_program()
foreach(program estatefee estatefee-setup)
  check("${program} was not installed" EXISTS ${FOLDER}/${program})
endforeach()
set(shipped report/sdg.rmf report/stwy.rmf 帮助说明/操作说明.txt 导入模板/住户信息导入格式.xls)
foreach(file IN LISTS shipped)
  check("${file} was not installed" EXISTS ${FOLDER}/${file})
endforeach()
foreach(office dat backup estatefee.ini)
  check("the install made ${office}" NOT EXISTS ${FOLDER}/${office})
endforeach()

# The setup tool makes the database in the folder it was installed to.
execute_process(COMMAND "${FOLDER}/estatefee-setup" RESULT_VARIABLE rc OUTPUT_QUIET)
check("estatefee-setup failed: ${rc}" rc EQUAL 0)
check("estatefee-setup made no dat/vederuv.db in its own folder" EXISTS ${FOLDER}/dat/vederuv.db)

# The office at work: a template changed with the designer, settings, a backup; an old help file, a sample lost,
# an old program.
file(WRITE "${FOLDER}/report/sdg.rmf" "the office's own layout")
file(WRITE "${FOLDER}/estatefee.ini" "[Virev]\n")
file(MAKE_DIRECTORY "${FOLDER}/backup")
file(WRITE "${FOLDER}/backup/2026010112vederuv.db" "a backup")
file(WRITE "${FOLDER}/帮助说明/操作说明.txt" "an older program's help")
file(REMOVE "${FOLDER}/导入模板/住户信息导入格式.xls")
file(WRITE "${FOLDER}/estatefee" "an older program")
set(office_files report/sdg.rmf estatefee.ini backup/2026010112vederuv.db dat/vederuv.db)
foreach(file IN LISTS office_files)
  file(SHA256 "${FOLDER}/${file}" before_${file})
endforeach()

install_program()
foreach(file IN LISTS office_files)
  file(SHA256 "${FOLDER}/${file}" after)
  check("the install changed the office's ${file}" before_${file} STREQUAL after)
endforeach()
check("a missing sample was not installed again" EXISTS ${FOLDER}/导入模板/住户信息导入格式.xls)
file(SHA256 "${FOLDER}/帮助说明/操作说明.txt" installed_help)
file(SHA256 "${CMAKE_CURRENT_LIST_DIR}/../resources/帮助说明/操作说明.txt" shipped_help)
check("the install kept an older program's help" installed_help STREQUAL shipped_help)
file(SHA256 "${FOLDER}/estatefee" installed)
file(SHA256 "${BUILD_DIR}/bin/estatefee" built)
check("the install did not replace the program" installed STREQUAL built)
file(REMOVE_RECURSE "${FOLDER}")
