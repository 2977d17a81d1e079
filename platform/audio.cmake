# Sound adapters: media devices over SDL2_mixer, the master volume over ALSA.
add_library(tastiella_platform_audio STATIC AudioSdl.cpp MixerAlsa.cpp)
target_link_libraries(tastiella_platform_audio
  PUBLIC tastiella_common tastiella_volume
  PRIVATE PkgConfig::SDL2MIXER PkgConfig::ALSA)
