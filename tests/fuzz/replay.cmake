# One replay program per fuzz target: the target's entry point with a main
# that runs it on tests/fuzz/corpus/<target> and tests/fuzz/regressions/<target>.
set(ORVN_FUZZ_TARGETS fuzz_script fuzz_archive fuzz_bmp fuzz_jpeg fuzz_png fuzz_image_tag fuzz_settings fuzz_input_script
    fuzz_save_file fuzz_player_files fuzz_wave_file fuzz_installer_lists fuzz_video_open)
foreach(target ${ORVN_FUZZ_TARGETS})
  add_executable(replay_${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_compile_options(replay_${target} PRIVATE ${ORVN_WARNINGS})
  target_link_libraries(replay_${target} PRIVATE orvn_engine)
  target_compile_definitions(replay_${target} PRIVATE ORVN_FUZZ_GAMES="${CMAKE_CURRENT_LIST_DIR}/games")
  add_test(NAME FuzzReplay.${target}
           COMMAND replay_${target} ${CMAKE_CURRENT_LIST_DIR}/corpus/${target}
                   ${CMAKE_CURRENT_LIST_DIR}/regressions/${target})
  set_tests_properties(FuzzReplay.${target} PROPERTIES LABELS unit)
endforeach()
target_link_libraries(replay_fuzz_installer_lists PRIVATE orvn_installer)
