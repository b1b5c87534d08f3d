# Include roots per layer. Our includes are written from the source root ("engine/x.h"), so
# giving every target the source root would let any layer include any other. Instead each
# layer gets a folder in the build tree that holds links to the source folders it may use,
# and its targets get that folder as their include directory: an include of a layer above
# finds no file and fails to compile. The lower layers' roots reach a target through the
# libraries it links, and they only ever show folders further down.
set(VELMOR_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

# velmor_layer_root(LAYER FOLDER...): makes ${VELMOR_INCLUDE_ROOTS}/LAYER with a link for each
# FOLDER (relative to the source root, e.g. "engine" or "app/settings"); the folder is then
# ${VELMOR_ROOT_<LAYER>}. Links left from an earlier configuration are removed first.
function(velmor_layer_root layer)
  set(root ${VELMOR_INCLUDE_ROOTS}/${layer})
  # Only the links themselves go (a layer's folders are at most two deep: "engine",
  # "app/settings"); nothing is ever removed through one.
  file(GLOB entries LIST_DIRECTORIES true ${root}/*)
  foreach(entry ${entries})
    if(IS_SYMLINK ${entry})
      file(REMOVE ${entry})
    elseif(IS_DIRECTORY ${entry})
      file(GLOB inner LIST_DIRECTORIES true ${entry}/*)
      foreach(link ${inner})
        if(IS_SYMLINK ${link})
          file(REMOVE ${link})
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "include root ${layer}: no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(VELMOR_ROOT_${layer} ${root} PARENT_SCOPE)
endfunction()

# The layers, from the bottom up. A layer lists the folders below it that it may include.
velmor_layer_root(common       common)
velmor_layer_root(decoders     common decoders)
velmor_layer_root(engine       common engine)
velmor_layer_root(integration  common integration)
velmor_layer_root(adapters     common engine decoders adapters)
velmor_layer_root(settings     common app/settings)
velmor_layer_root(browser      common engine app/browser)
velmor_layer_root(dialog_logic common engine app/settings app/browser app/dialog_logic)
velmor_layer_root(session      common engine decoders adapters app/settings app/browser app/dialog_logic app/session)
# The programs and their windows: every layer of our own, but not tests or benchmarks.
# The file manager's menu library reads the settings file but links nothing of the session.
# The update check and the usage report: below the windows, beside the session.
velmor_layer_root(update       common app/update)
velmor_layer_root(shellext     common app/settings shellext)
velmor_layer_root(program      common engine decoders adapters integration app)
# The decoder libraries' tests drive them through their C headers only.
velmor_layer_root(decoder_tests common decoders tests)
