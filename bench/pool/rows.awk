# Rows of ten mixed fields for the files-at-once benchmarks: awk -v rows=N -v seed=S -f rows.awk
BEGIN {
    for (i = 1; i <= rows; i++)
        printf "%d,%.4f,2024-01-%02d 10:%02d:00,item-%d,产品%d号,code%d,%d,%.6f,\"a, \"\"quoted\"\" %d\",%s\n",
            i, i * 1.25 + seed, i % 28 + 1, i % 60, i % 1000, i % 5000, i, -(i % 997),
            1 / (i + 3), i % 37, (i % 2 ? "TRUE" : "FALSE")
}
