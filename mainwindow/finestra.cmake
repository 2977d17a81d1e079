# The main window: its layout arithmetic and instructions (plain C++), the
# window itself over Qt, and the executable.
add_library(tastiella_mainwindow STATIC Geometria.cpp Istruzioni.cpp)
target_link_libraries(tastiella_mainwindow PUBLIC tastiella_common)
target_include_directories(tastiella_mainwindow PUBLIC ${PROJECT_SOURCE_DIR})

add_library(tastiella_mainwindow_ui STATIC
  frmMain.cpp frmMain.h
  Disegni.cpp Disegni.h
  Caratteri.cpp Caratteri.h
  FinestraEsercizio.h
  ${PROJECT_SOURCE_DIR}/platform/DialoghiQt.cpp
  ${PROJECT_SOURCE_DIR}/platform/DialoghiQt.h)
target_link_libraries(tastiella_mainwindow_ui PUBLIC
  tastiella_mainwindow tastiella_phrases tastiella_results tastiella_platform_qt
  Qt6::Widgets Qt6::Svg)

# The main window together with the real exercise window.
if(TARGET tastiella_engine_ui)
  add_library(tastiella_mainwindow_esercizio STATIC EsercizioQt.cpp EsercizioQt.h)
  target_link_libraries(tastiella_mainwindow_esercizio PUBLIC
    tastiella_mainwindow_ui tastiella_engine_ui tastiella_results)
endif()

if(TARGET tastiella_mainwindow_esercizio AND TARGET tastiella_platform_audio
   AND TARGET tastiella_platform_qt AND TARGET tastiella_volume)
  add_executable(tastiella main.cpp)
  target_link_libraries(tastiella PRIVATE
    tastiella_mainwindow_esercizio tastiella_platform_qt
    tastiella_platform_audio tastiella_volume tastiella_assets)
  target_compile_definitions(tastiella PRIVATE TASTIELLA_DATADIR="${TASTIELLA_DATADIR}")
  set_target_properties(tastiella PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  install(TARGETS tastiella RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The sounds are made by a folder added later; wait for it.
  function(tastiella_dipende_dai_suoni)
    if(TARGET tastiella_suoni)
      add_dependencies(tastiella tastiella_suoni)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tastiella_dipende_dai_suoni)
endif()
