# Project-wide warning set, applied per target with tavik_warnings(<target>).
function(tavik_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wnull-dereference -Wimplicit-fallthrough)
endfunction()

# The calculation relies on x87 extended arithmetic and on the floating-point
# status flags: never let the compiler contract or reassociate it.
function(tavik_strict_fp target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math -frounding-math)
endfunction()
