# The layers of our libraries and programs, lowest first. A target links only targets of a
# lower layer; every library and program under src/ has its place here.
set(TARNWICK_LAYERS
  # No library of ours below them: the Firebird access layer, the SQL text core.
  "tarnwick_fb tarnwick_sql"
  # Core logic without widgets: settings, the session and its in-memory tables, DDL
  # extraction, scripts, file exports.
  "tarnwick_settings tarnwick_data tarnwick_metadata tarnwick_script tarnwick_export"
  # Rules, catalog reads and generators over the session and its tables; editor texts.
  "tarnwick_profilerules tarnwick_catalogread tarnwick_sqlgen tarnwick_texts"
  # Result rows (written out by the generators) and the searches (over editor texts).
  "tarnwick_rows tarnwick_searchcore"
  # Shared widgets.
  "tarnwick_widgets"
  # Subsystems of the window.
  "tarnwick_profiles tarnwick_catalog tarnwick_results tarnwick_editors"
  # Subsystems that build on others.
  "tarnwick_exec tarnwick_search"
  "tarnwick_sqlexport"
  # The window's composition.
  "tarnwick_app"
  # Programs.
  "tarnwick tarnwick-cli")

# Neither these nor anything they link, directly or through others, may link a widget library:
# the command line and any other front end run without a display.
set(TARNWICK_WIDGET_FREE
  tarnwick_fb tarnwick_sql tarnwick_settings tarnwick_data tarnwick_metadata tarnwick_script
  tarnwick_export tarnwick_profilerules tarnwick_catalogread tarnwick_sqlgen tarnwick_texts
  tarnwick_rows tarnwick_searchcore tarnwick-cli)
set(TARNWICK_WIDGET_LIBRARIES Qt6::Widgets QScintilla::QScintilla)
