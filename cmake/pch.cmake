# The precompiled headers of the engine, the game and the application shell, for the native
# and the browser build alike: parsing them once per library instead of in every file is most
# of what compiling the game costs.
function(tolvane_precompile_headers)
  if(NOT TOLVANE_PCH)
    return()
  endif()
  target_precompile_headers(engine PRIVATE <nlohmann/json.hpp> <algorithm> <functional> <memory> <string>
                            <string_view> <unordered_map> <vector>)
  target_precompile_headers(game PRIVATE <platform/component.h> <algorithm>
                            <functional> <memory> <string> <string_view> <unordered_map> <vector>)
  target_precompile_headers(appshell REUSE_FROM game)
endfunction()
