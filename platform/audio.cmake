# Sound adapters: media devices over SDL2_mixer, the master volume over ALSA.
# SDL2_mixer is opened at run time, when sound is first needed: only its
# headers are used here.
add_library(tastiella_platform_audio STATIC AudioSdl.cpp MixerAlsa.cpp)
target_link_libraries(tastiella_platform_audio
  PUBLIC tastiella_common tastiella_volume
  PRIVATE PkgConfig::ALSA ${CMAKE_DL_LIBS})
target_include_directories(tastiella_platform_audio PRIVATE
  $<TARGET_PROPERTY:PkgConfig::SDL2MIXER,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(tastiella_platform_audio PRIVATE
  $<TARGET_PROPERTY:PkgConfig::SDL2MIXER,INTERFACE_COMPILE_OPTIONS>)
