# Writes tarnwick-cli's manual page, gzip'd, from its --help text.
# cmake -DCLI=<tarnwick-cli> -DOUT=<tarnwick-cli.1.gz> -DVERSION=<x.y.z> -P ManPage.cmake
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${CLI} --help failed (${status})")
endif()
# roff: backslashes and minus signs escaped; a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TIMESTAMP date "%Y-%m-%d" UTC)
get_filename_component(folder ${OUT} DIRECTORY)
get_filename_component(name ${OUT} NAME_WLE)
set(page ${folder}/${name})
file(WRITE ${page}
  ".TH TARNWICK\\-CLI 1 \"${date}\" \"tarnwick\\-cli ${VERSION}\" \"User Commands\"\n"
  ".SH NAME\n"
  "tarnwick\\-cli \\- run isql scripts, extract DDL and export query results of Firebird databases\n"
  ".SH DESCRIPTION\n"
  ".nf\n"
  "${help}"
  ".fi\n"
  ".SH SEE ALSO\n"
  ".BR isql\\-fb (1)\n")
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page}")
endif()
