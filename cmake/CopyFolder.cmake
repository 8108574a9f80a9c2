# cmake -DSRC=... -DDST=... -P CopyFolder.cmake: copies a shipped folder into the program folder, if it exists yet.
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
