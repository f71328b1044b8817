# vqk_add_embedded_data (target NAMESPACE ns HEADER_NAME name.h FILES files... [DEPENDS targets...])
#
# Builds a static library that holds the given files (which may be produced during the
# build) as constant byte arrays, with a header that lists them by file name.
function(vqk_add_embedded_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "FILES;DEPENDS" ${ARGN})

    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded")
    set(header "${out_dir}/${ARG_HEADER_NAME}")
    set(source "${out_dir}/${target}.cpp")
    set(list_file "${out_dir}/files.txt")

    string(REPLACE ";" "\n" file_lines "${ARG_FILES}")
    file(MAKE_DIRECTORY "${out_dir}")
    file(WRITE "${list_file}" "${file_lines}\n")

    add_custom_command(OUTPUT "${header}" "${source}"
        COMMAND vqk_embed "${ARG_NAMESPACE}" "${header}" "${source}" "${list_file}"
        DEPENDS vqk_embed ${ARG_FILES} ${ARG_DEPENDS} "${list_file}"
        COMMENT "Embedding ${target}"
        VERBATIM)

    add_library(${target} STATIC "${source}" "${header}")
    target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
