# The master volume: plain C++, the mixer reached through an interface.
add_library(tastiella_volume STATIC Volume.cpp)
target_link_libraries(tastiella_volume PUBLIC tastiella_common)
