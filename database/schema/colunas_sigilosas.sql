-- The secret columns are listed in colunas_sigilosas.txt, which the program reads itself: what the report
-- role may read is never decided by code of the database (a restored archive could redefine it).
DROP FUNCTION IF EXISTS dbo.fn_colunas_sigilosas();
GO
