# Pictures drawn from SVG at build time, for what takes no SVG: menus and
# docks that draw none, Windows' icon file and installer, and Qt where it has
# no SVG engine.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Draws svg as a width x height PNG at png.
function(tovinex_draw_picture svg width height png)
  get_filename_component(folder ${png} DIRECTORY)
  get_filename_component(name ${svg} NAME)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} --width=${width} --height=${height} --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Drawing ${name} at ${width}x${height}"
    VERBATIM)
endfunction()

# Draws svg as a size x size PNG at png.
function(tovinex_draw_png svg size png)
  tovinex_draw_picture(${svg} ${size} ${size} ${png})
endfunction()
