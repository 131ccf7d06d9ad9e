# The equipment table is data/equipment.csv, turned into C++ at build time.
add_executable(gen_equipment_table ${CMAKE_SOURCE_DIR}/data/gen_equipment_table.cpp)
set(equipment_table_cpp ${CMAKE_BINARY_DIR}/generated/equipment_table.cpp)
add_custom_command(
  OUTPUT ${equipment_table_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND gen_equipment_table ${CMAKE_SOURCE_DIR}/data/equipment.csv ${equipment_table_cpp}
  DEPENDS gen_equipment_table ${CMAKE_SOURCE_DIR}/data/equipment.csv
  COMMENT "Generating the equipment table"
  VERBATIM)
target_sources(world PRIVATE ${equipment_table_cpp})
