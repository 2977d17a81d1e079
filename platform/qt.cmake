# Adapters over Qt: the event waits, the real clock, the status bar and the
# exercise's picture area.
add_library(tastiella_platform_qt STATIC
  CicloQt.cpp CicloQt.h
  OrologioSistema.cpp OrologioSistema.h
  BarraStato.cpp BarraStato.h
  AreaTesto.cpp AreaTesto.h
  Accessibilita.cpp Accessibilita.h)
target_link_libraries(tastiella_platform_qt PUBLIC tastiella_common Qt6::Widgets Qt6::Svg)
target_include_directories(tastiella_platform_qt PUBLIC ${PROJECT_SOURCE_DIR})
