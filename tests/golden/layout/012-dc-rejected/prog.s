         DC    1
