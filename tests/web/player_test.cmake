# Runs player_test.mjs: first the native program saves page 0 of the example game's
# title screen (a copy of the game with /picsave and /exit after the title is drawn),
# then the browser plays the game as shipped (enciphered) from its exported site.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/native ${WORK}/example)
foreach(name start.qrx result.scene bgm.mid catch.wav miss.wav score.txt)
  file(COPY ${SHIPPED}/${name} DESTINATION ${WORK}/example)
endforeach()
file(COPY ${GAME}/ DESTINATION ${WORK}/native)
file(READ ${GAME}/start.qrs script)
string(REPLACE "/gosub *draw_title\r\n" "/gosub *draw_title\r\n/picsave 0,$@form + \"page0.bmp\"\r\n/exit\r\n" script "${script}")
file(WRITE ${WORK}/native/start.qrs "${script}")
execute_process(COMMAND ${QUOREL} --headless ${WORK}/native/start.qrs RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/native/page0.bmp)
  message(FATAL_ERROR "the native program did not save page 0 (status ${status})")
endif()
execute_process(COMMAND node ${TEST} ${QUOREL} ${WORK}/native/page0.bmp ${WORK}/example ${SAVES} ${WORK} ${NODE_MODULES}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the player page failed its checks")
endif()
