# Copies the two Source Han Sans SC files into the run folder when the cache holds them.
file(MAKE_DIRECTORY "${DST}")
foreach(name SourceHanSansSC-Regular.otf SourceHanSansSC-Bold.otf)
    if(EXISTS "${SRC}/${name}")
        file(COPY_FILE "${SRC}/${name}" "${DST}/${name}" ONLY_IF_DIFFERENT)
    else()
        message(WARNING "font ${SRC}/${name} is missing; run scripts/setup.sh")
    endif()
endforeach()
