# What ships beside the plug-in: the skins (skins/<skin>/, painted by tm1-skin-gen) and the wizard
# files (presets/wizards/), which the plug-in reads from its own folder.
file(GLOB_RECURSE TM1_SKIN_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/skins/*)
file(GLOB TM1_WIZARD_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/presets/wizards/*.xml)

# The build folder is laid out as an install in the library-folder layout, so that
# build/Tidemill1.so starts with its default bank and opens its editor with the default skin and
# its wizard menus with no setup: build/TM1/Presets/default.fxb (written by tools/tm1-bank/),
# build/Skins/<skin>/ and the wizard files beside the module.
foreach(file ${TM1_SKIN_FILES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/skins ${file})
  configure_file(${file} ${CMAKE_BINARY_DIR}/Skins/${relative} COPYONLY)
endforeach()
foreach(file ${TM1_WIZARD_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()

# A system install (cmake --install BUILD --prefix PREFIX): the module in PREFIX/lib/vst, a folder
# hosts scan, with the wizard files beside it; the data (default bank and skins) under
# PREFIX/share/Vantrel/TM1, which the plug-in finds as its machine-wide data folder when
# PREFIX/share is in $XDG_DATA_DIRS (/usr/local/share and /usr/share are by default); the tools in
# PREFIX/bin.
install(TARGETS Tidemill1 LIBRARY DESTINATION lib/vst)
install(FILES ${TM1_WIZARD_FILES} DESTINATION lib/vst)
if(TM1_DEFAULT_BANK)
  install(FILES ${TM1_DEFAULT_BANK} DESTINATION share/Vantrel/TM1/Presets)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/skins/ DESTINATION share/Vantrel/TM1/Skins)
install(TARGETS tm1-render tm1-bank RUNTIME DESTINATION bin)
