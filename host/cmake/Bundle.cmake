# qm_add_bundle(<out-var> <input-dir> <function-name>)
# Generates a C++ source holding every file of <input-dir>, Brotli-compressed,
# returned by qm::<function-name>(). The list of <out-var> gets that source.
function(qm_add_bundle out_var input_dir function_name)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${input_dir}/*")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/${function_name}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
    COMMAND node "${PROJECT_SOURCE_DIR}/tools/gen_bundle.mjs" "${input_dir}" "${output}" "${function_name}"
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/tools/gen_bundle.mjs"
    COMMENT "Compressing the UI bundle from ${input_dir}"
    VERBATIM)
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()
