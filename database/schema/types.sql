-- The schema and the two domains every table uses, created when missing.
--   tbit:          flags, an integer 0 or 1 (not boolean), because the stored code compares
--                  flags with 1 and 0.
--   smalldatetime: dates and date-times to the minute; times of day and durations lie on the
--                  base day 1900-01-01.

PRINT 'dbo'
CREATE SCHEMA IF NOT EXISTS dbo;
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'tbit' AND typnamespace = 'dbo'::regnamespace) THEN
        CREATE DOMAIN dbo.tbit AS integer CHECK (VALUE IN (0, 1));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'smalldatetime' AND typnamespace = 'dbo'::regnamespace) THEN
        CREATE DOMAIN dbo.smalldatetime AS timestamp(0) without time zone;
    END IF;
END $$;
GO
