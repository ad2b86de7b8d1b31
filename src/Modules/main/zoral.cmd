# zoral.cmd — the command vocabulary of zoral-analysis: one path of words per line from the root.
# A word is matched by its beginning against its siblings in ring order: the first word added
# under a parent comes first, the others follow newest first. The lines below are arranged so
# that each parent's words are tried in this order (first listed under it, then from the bottom
# of its group upward), which decides the abbreviations:
#   c -> command, comp -> compute, cop -> copy, ca -> calculate, cu -> customize,
#   f -> files, fi -> files, b -> browse, by -> bye, d -> data_mode, p -> prg_config,
#   pro -> prompt, s -> show, sy -> system, st -> stop, n -> navigate, i -> idl, q -> quit, e -> exit;
#   browse: c -> class, g/ghosts -> ghosts (before ghosts_class), f -> functions;
#   files write: k/kmd -> kmd (before kmd_all); prg_config: s/sh -> show, se -> set.
# Words that take the rest of the line (object names, file names, expressions) are leaves.
# The customize lsi ... paths are built into the program.
command
command object
command create_plot_objects
command prefixdelete
command deleteall
command reorder_functions
command function
exit
quit
idl
idl class_structure
idl all_classes
navigate
navigate project
navigate frames
navigate oc_status_get
navigate oc_status_set
stop
system
show
show file_access
show file_access object
show file_access files_all
show file_access commands
show file_access all_objects
prompt
prg_config
prg_config show
prg_config show program_version
prg_config show kob_file
prg_config show out_file
prg_config show log_file
prg_config show platform_dep
prg_config show length_of_names
prg_config show start_kmd_file
prg_config show cfg_file
prg_config show cmd_file
prg_config show idl_file
prg_config show program_name
prg_config set
data_mode
bye
browse
browse class
browse number
browse real
browse real class
browse real objects
browse functions
browse functions all
browse functions references
browse functions incomplete
browse functions class
browse functions active
browse references
browse references to
browse references from
browse objects
browse incomplete
browse ghosts_class
browse ghosts
browse changed
finito
files
files read
files read object
files read kmd
files read prefixall
files read all
files listall
files import
files import object
files write
files write object
files write temp
files write submit_kmd
files write kmd_all
files write kmd
files write submit_all
files write prefixall
files write all
files write add_object
cui_mode
customize
calculate
copy
compute
