# Warnings for our own targets (third-party code is built without them).
function(kx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
