* A USE naming a folder that has the name of a macro file: the folder is
* no macro file, so none is found (the run fails with that message).
 USE Tools
 NOP
