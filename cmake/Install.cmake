# A system install (cmake --install BUILD --prefix PREFIX): the module in PREFIX/lib/vst, a folder
# hosts scan, the data under PREFIX/share/Vantrel/TM1, which the plug-in finds as its machine-wide
# data folder when PREFIX/share is in $XDG_DATA_DIRS (/usr/local/share and /usr/share are by
# default), and the tools in PREFIX/bin.
install(TARGETS Tidemill1 LIBRARY DESTINATION lib/vst)
if(TM1_DEFAULT_BANK)
  install(FILES ${TM1_DEFAULT_BANK} DESTINATION share/Vantrel/TM1/Presets)
endif()
install(TARGETS tm1-render tm1-bank RUNTIME DESTINATION bin)
