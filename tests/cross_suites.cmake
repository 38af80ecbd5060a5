# Test sources built for the cross targets, where the whole suite would
# repeat what the native build already proves. Per target, per folder:
#   VORNA_CROSS_TESTS_<target>_<folder>   files relative to tests/
# <target> is WINDOWS (run under wine64), WINDOWS32 (32-bit Windows, run under
# 32-bit Wine) or LINUX32 (run under qemu-i386).
#
# Both: the platform layer's own tests (files at 64-bit offsets, directory
# listings, zeroed memory; on Windows also input through pipes, devices and
# a console, and drive letters), perft of the table of positions and the
# search signature, the same counts and moves as the native build. Windows:
# the engine end to end through pipes (the shared pipe tests and the Windows
# paths). 32-bit Linux cannot start the 32-bit engine from a test (qemu-user
# runs one program), so it has no end-to-end tests; it probes generated
# tables in the process instead (entry numbers, files found and read,
# compressed blocks decoded).
set(VORNA_CROSS_TESTS_WINDOWS_platform platform/file_test.cpp platform/directory_test.cpp
    platform/input_pipe_test.cpp platform/input_reader_test.cpp platform/input_console_windows_test.cpp
    platform/input_unpeekable_windows_test.cpp platform/zeroed_memory_tests.cpp
    platform/zeroed_memory_layout_test.cpp platform/prefault_tests.cpp platform/address_range_test.cpp)
set(VORNA_CROSS_TESTS_WINDOWS_board board/perft_test.cpp)
set(VORNA_CROSS_TESTS_WINDOWS_search search/search_signature_test.cpp search/search_fixture.cpp
    search/responsiveness_test.cpp)
set(VORNA_CROSS_TESTS_WINDOWS_uci uci/engine_pipe_test.cpp uci/engine_windows_paths_test.cpp
    uci/engine_address_space_test.cpp book/ctg_writer.cpp)
set(VORNA_CROSS_TESTS_LINUX32_platform platform/file_test.cpp platform/directory_test.cpp
    platform/zeroed_memory_tests.cpp platform/zeroed_memory_layout_test.cpp platform/address_range_test.cpp)
set(VORNA_CROSS_TESTS_LINUX32_board board/perft_test.cpp)
set(VORNA_CROSS_TESTS_LINUX32_search search/search_signature_test.cpp search/search_fixture.cpp)
set(VORNA_CROSS_TESTS_LINUX32_tablebases tablebases/index_examples_test.cpp tablebases/index_symmetry_test.cpp
    tablebases/probe_tables_tests.cpp tablebases/decoder_roundtrip_tests.cpp)
# 32-bit Windows: the Windows lists less perft. Its 32-bit move generation is
# what the 32-bit Linux build counts, and under 32-bit Wine here (emulated,
# some 5 times slower, a Wine start per test) the table takes a minute of two
# cores; the search signature still plays through the same generator.
set(VORNA_CROSS_TESTS_WINDOWS32_platform ${VORNA_CROSS_TESTS_WINDOWS_platform})
set(VORNA_CROSS_TESTS_WINDOWS32_search ${VORNA_CROSS_TESTS_WINDOWS_search})
set(VORNA_CROSS_TESTS_WINDOWS32_uci ${VORNA_CROSS_TESTS_WINDOWS_uci})
