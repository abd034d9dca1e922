# Copies the two Source Han Sans SC files and their licence (the SIL Open Font License, kept
# in the cache as LICENSE) into the run folder when the cache holds them.
file(MAKE_DIRECTORY "${DST}")
foreach(pair "SourceHanSansSC-Regular.otf=SourceHanSansSC-Regular.otf"
             "SourceHanSansSC-Bold.otf=SourceHanSansSC-Bold.otf" "LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(EXISTS "${SRC}/${from}")
        file(COPY_FILE "${SRC}/${from}" "${DST}/${to}" ONLY_IF_DIFFERENT)
    else()
        message(WARNING "font file ${SRC}/${from} is missing; run scripts/setup.sh")
    endif()
endforeach()
